#pragma once

#include <wx/event.h>
#include <wx/window.h>

namespace velyra::test {

// A key pressed while `from` has the focus, as GTK's port hands it on before
// `from` sees it: a char hook event from `from`, rising to its window. True
// when a handler kept the key from `from`.
inline bool pressKey(wxWindow* from, int key, int modifiers = wxMOD_NONE) {
    wxKeyEvent press(wxEVT_CHAR_HOOK);
    press.m_keyCode = key;
    press.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    press.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    press.m_altDown = (modifiers & wxMOD_ALT) != 0;
    press.SetEventObject(from);
    from->HandleWindowEvent(press);
    return !press.GetSkipped();
}

} // namespace velyra::test
