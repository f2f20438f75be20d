#pragma once

#include <functional>

class TForm1;
class TForm2;
class TForm3;
class TForm4;

// The four windows, one instance each, alive from start-up to exit.
extern TForm1 *Form1;
extern TForm2 *Form2;
extern TForm3 *Form3;
extern TForm4 *Form4;

struct TFormsOptions
{
    std::function<int()> msOfDayUtc; ///< the exercise's clock; the system clock when empty
};

/// Creates Form1..Form4 in order. An error while building a window is not caught here:
/// it ends start-up, and the windows created so far stay for DestroyForms.
void CreateForms(const TFormsOptions &options = {});
/// Destroys the windows in the reverse order of their creation; no close handler runs.
void DestroyForms();
