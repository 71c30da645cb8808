#pragma once

#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace velyra::test {

// A key pressed while `from` has the focus, handed to the window holding it
// as the toolkit does (before `from` sees it): true when that window kept the
// key from `from`.
inline bool pressKey(wxWindow* from, int key, int modifiers = wxMOD_NONE) {
    wxKeyEvent press(wxEVT_CHAR_HOOK);
    press.m_keyCode = key;
    press.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    press.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    press.m_altDown = (modifiers & wxMOD_ALT) != 0;
    press.SetEventObject(from);
    wxGetTopLevelParent(from)->HandleWindowEvent(press);
    return !press.GetSkipped();
}

} // namespace velyra::test
