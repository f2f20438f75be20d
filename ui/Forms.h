// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game's four windows, one module each, named as in the design:
//   Unit1  TForm1  Form1  the main window: the addition exercise, its menu and the exit summary
//   Unit2  TForm2  Form2  the reward window: an ice cream chosen and eaten
//   Unit3  TForm3  Form3  the information window
//   Unit4  TForm4  Form4  the previous-results window
// One instance each, alive from start-up to exit.

struct TServices;
class TForm1;
class TForm2;
class TForm3;
class TForm4;

extern TForm1 *Form1;
extern TForm2 *Form2;
extern TForm3 *Form3;
extern TForm4 *Form4;

/// Creates Form1..Form4 in order, each with services. An error while building a window is not
/// caught here: it ends start-up, and the windows created so far stay for DestroyForms.
void CreateForms(const TServices &services);
/// Destroys the windows in the reverse order of their creation; no close handler runs.
void DestroyForms();
