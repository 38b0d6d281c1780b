#pragma once

// The program's title, shown by the frame window, the main window and a
// message box asked without a title of its own.
inline constexpr auto kProgramTitle = u"Strip Monitor";
