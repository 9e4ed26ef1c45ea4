// Number formatting in the conventions of the host process's current locale.
#pragma once

#include <string>

namespace tw {

// The decimal separator of the current C locale (localeconv()), as UTF-16; "." when the
// locale gives none.
std::u16string DecimalSeparator();

}  // namespace tw
