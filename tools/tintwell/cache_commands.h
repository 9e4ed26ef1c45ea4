// The host's commands on the persistent field cache: where it is and what it holds, and
// forgetting rows.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tw::host {

// Prints the database's path, rows and size; 0, or 2 when there is no usable database.
int ShowCacheInfo(std::ostream& out, std::ostream& err);

// Removes the rows of the given files and of everything under the given folders (every row
// when none is given); 0, or 2 when there is no usable database.
int ForgetCached(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err);

}  // namespace tw::host
