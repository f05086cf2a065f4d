// Validators of the number fields of the viewer's dialogs: any decimal number (or "inf") for times,
// a number above 0 for rates. Each fills and reads a double that the dialog owns.
#pragma once

#include <wx/validate.h>

#include <string>

namespace tarnview {

class NumberValidator : public wxValidator {
public:
    NumberValidator(double* target, bool positive) : target_(target), positive_(positive) {}
    NumberValidator(const NumberValidator& other) = default;
    wxObject* Clone() const override { return new NumberValidator(*this); }

    // Why a text is refused ("'abc' does not evaluate to a number."), or empty when it passes.
    static std::string complaint(const wxString& text, bool positive);

    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    double* target_;
    bool positive_;
};

// Start and stop times: any number, "inf" for no end.
inline NumberValidator numericValidator(double* target) { return {target, false}; }
// Frames per second: above 0.
inline NumberValidator positiveNumberValidator(double* target) { return {target, true}; }

}  // namespace tarnview
