// One value request of the host: the value of one field for one file, served from the cache
// when the file is unchanged, written into the host's buffer.
#pragma once

#include <string>

namespace tw {

// Returns the field's type code, kResultDelayed for a colour field the host lets wait, or
// kResultFieldEmpty when the file gives no value (the buffer is then left untouched).
// maxlen is the size of fieldValue in bytes.
int GetFieldValue(const std::u16string& fileName, int fieldIndex, void* fieldValue, int maxlen,
                  int flags);

// Called on the requesting thread, without any lock held, as a colour decode of the file
// begins (none by default). Lets a test hold a decode to see what other requests do
// meanwhile; set it while no request runs.
using TColorDecodeObserver = void (*)(const std::u16string& fileName);
void SetColorDecodeObserver(TColorDecodeObserver observer);

}  // namespace tw
