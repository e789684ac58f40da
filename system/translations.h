#pragma once

namespace sys {

// Puts Qt's own texts (file dialogs, message box buttons, their questions) into Chinese, as
// the rest of the program is, from the catalogs Qt is installed with. False, after one line
// on the terminal, when no catalog could be loaded.
bool installChineseTranslations();

} // namespace sys
