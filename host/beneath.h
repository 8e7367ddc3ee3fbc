#pragma once
// Files opened beneath the current directory (the work folder): a name is taken relative to
// it and may not leave it, neither by being absolute, nor through "..", nor through a symbolic
// link whose text is absolute or leads out of it.
#include <sys/types.h>

#include <string_view>

namespace host {

struct BeneathWords {
  // Set once the kernel has answered that it lacks openat2: names are then walked a part at a
  // time here. A test sets it to try that walk.
  bool walkParts = false;
};
extern BeneathWords Beneath;

// Opens a name as the program's users write it (CP932, '\' or '/', an optional drive letter,
// parts in any letter case matched as ResolvePath does, looking only into folders beneath)
// with open's flags and mode. The descriptor (close-on-exec), or -1 with errno: EXDEV for a
// name that would leave the folder, before anything is opened or created; EILSEQ for a name
// that does not convert (NameErrors.badName then holds it).
int OpenBeneath(std::string_view name, int flags, mode_t mode);

}  // namespace host
