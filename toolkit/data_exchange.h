// CWinDataExchange<T>: moves values between a dialog's controls and the
// program's settings. T (a dialog or property page) writes one function
// with its controls in a fixed order, stopping at the first failure:
//
//   bool DoDataExchange(bool save, UINT id = (UINT)-1) {
//       return DDX_Radio(1028, ctx->OutPathType, save) &&
//              DDX_Text(1031, ctx->OutPath, save) &&
//              DDX_UInt(1043, ctx->performanceCount, save) &&
//              DDX_Check(1025, ctx->createArchiveFolder, save);
//   }
//
// save false: values -> controls; true: controls -> values. Each helper
// returns false when the exchange failed; only reading a number can fail.
// The helpers exchange whatever they are given: a T that honours `id`
// tests it itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace tk {

namespace ddx {
bool Radio(HWND dialog, UINT firstId, int32_t& value, bool save);
bool Check(HWND dialog, UINT id, bool& value, bool save);
bool Text(HWND dialog, UINT id, std::string& value, bool save);
bool UInt(HWND dialog, UINT id, uint32_t& value, bool save);
bool UIntInRange(HWND dialog, UINT id, uint32_t& value, bool save, uint32_t lowest, uint32_t highest);
// The whole of `text` as an unsigned 32-bit decimal number: digits only,
// at least one, at most 4294967295.
bool ParseUInt(const char* text, uint32_t& value);
}  // namespace ddx

template <typename T>
class CWinDataExchange {
protected:
    // A radio group: the radio buttons from firstId (the control that starts
    // the group) up to, not including, the next control in template order
    // that has WS_GROUP; other kinds of control in between are skipped and
    // not counted. Load: button i is checked exactly when i == value (a value
    // outside the group checks none). Save: the index of the checked button,
    // or -1 when none is checked.
    bool DDX_Radio(UINT firstId, int32_t& value, bool save) {
        return ddx::Radio(Dialog(), firstId, value, save);
    }
    // A check box: checked exactly when the value is true.
    bool DDX_Check(UINT id, bool& value, bool save) {
        return ddx::Check(Dialog(), id, value, save);
    }
    // The control's whole text.
    bool DDX_Text(UINT id, std::string& value, bool save) {
        return ddx::Text(Dialog(), id, value, save);
    }
    // An unsigned decimal number. Saving text that is not one (empty, other
    // characters, more than 4294967295) fails: the value becomes 0, the
    // system beeps and the focus moves to the field.
    bool DDX_UInt(UINT id, uint32_t& value, bool save) {
        return ddx::UInt(Dialog(), id, value, save);
    }
    // An unsigned decimal number from lowest to highest. Saving anything
    // else fails and leaves the value as it was; the system beeps and the
    // focus moves to the field.
    bool DDX_UIntInRange(UINT id, uint32_t& value, bool save, uint32_t lowest, uint32_t highest) {
        return ddx::UIntInRange(Dialog(), id, value, save, lowest, highest);
    }

private:
    HWND Dialog() const { return static_cast<const T*>(this)->m_hWnd; }
};

}  // namespace tk
