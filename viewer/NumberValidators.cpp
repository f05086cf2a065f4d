/*
 * Checks number fields and moves their values. complaint decides whether a text passes, Validate
 * shows its message, and the two transfers move the value between the text field and the double
 * the dialog owns. TransferFromWindow relies on Validate having passed first.
 */
#include "viewer/NumberValidators.h"

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>

namespace tarnview {

namespace {

// Without regard to case, so "INF" passes, while "+inf" and "-inf" do not.
bool isInf(const wxString& text) { return text.CmpNoCase("inf") == 0; }

// wxString::ToDouble reads "inf" and "nan" too; here only decimal numbers count.
bool decimalNumber(const wxString& text, double& value) {
    if (text.empty()) return false;
    for (const wxUniChar c : text)
        if (!(wxIsdigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    // ToCDouble reads "." as the decimal point whatever the locale. The finite check refuses an
    // overflow such as "1e999", and "--1" passes the character filter but fails here.
    return text.ToCDouble(&value) && std::isfinite(value);
}

}  // namespace

std::string NumberValidator::complaint(const wxString& text, bool positive) {
    double value = 0;
    if (positive) {
        if (decimalNumber(text, value) && value > 0) return {};
        return "'" + text.ToStdString() + "' does not evaluate to a positive number.";
    }
    // Only the non-positive mode accepts "inf".
    if (isInf(text) || decimalNumber(text, value)) return {};
    return "'" + text.ToStdString() + "' does not evaluate to a number.";
}

bool NumberValidator::Validate(wxWindow* parent) {
    auto* text = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (text == nullptr || target_ == nullptr) return false;
    // Disabled fields pass, so start and stop times go unchecked while the record mode is Manual.
    if (!text->IsEnabled()) return true;
    const std::string why = complaint(text->GetValue(), positive_);
    if (why.empty()) return true;
    wxMessageBox(wxGetTranslation(why), wxGetTranslation("Validation conflict"), wxOK | wxICON_EXCLAMATION, parent);
    text->SetFocus();
    return false;
}

bool NumberValidator::TransferToWindow() {
    auto* text = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (text == nullptr || target_ == nullptr) return false;
    // %g keeps six significant digits, so 1234567 shows as "1.23457e+06".
    text->SetValue(std::isinf(*target_) && *target_ > 0 ? wxString("Inf") : wxString::Format("%g", *target_));
    return true;
}

bool NumberValidator::TransferFromWindow() {
    auto* text = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (text == nullptr || target_ == nullptr) return false;
    if (isInf(text->GetValue())) *target_ = std::numeric_limits<double>::infinity();
    else text->GetValue().ToCDouble(target_);
    return true;
}

}  // namespace tarnview
