// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Forms.h"

#include "app/Services.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <memory>
#include <vector>

// Keeps the windows in one list that owns them; the global pointers only refer to them and are
// null before CreateForms and again after DestroyForms.
TForm1 *Form1 = nullptr;
TForm2 *Form2 = nullptr;
TForm3 *Form3 = nullptr;
TForm4 *Form4 = nullptr;

namespace {

std::vector<std::unique_ptr<TWindow>> &created()
{
    static std::vector<std::unique_ptr<TWindow>> windows;
    return windows;
}

template <class T, class... Args> T *create(Args &&...args)
{
    auto window = std::make_unique<T>(std::forward<Args>(args)...);
    T *raw = window.get();
    // Stored before Load, so a window whose Load throws still has an owner; its global pointer
    // stays null, being assigned only once create returns.
    created().push_back(std::move(window));
    raw->Load();
    return raw;
}

} // namespace

void CreateForms(const TServices &services)
{
    Form1 = create<TForm1>(services);
    Form2 = create<TForm2>(services);
    Form3 = create<TForm3>(services);
    Form4 = create<TForm4>(services);
}

void DestroyForms()
{
    auto &windows = created();
    // Popped one by one because clear() promises no order: Form4 goes first, Form1 last.
    while (!windows.empty())
        windows.pop_back();
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
}
