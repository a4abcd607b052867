/*
 * Chooses between standard input and a named file, handing back the host's reason unchanged.
 */
#include "viewer/view_files.h"

namespace wendrop::viewer {

std::string OpenBulletin(const std::string& name, host::ByteStream& bulletin) {
  return name == kStandardInputName ? host::OpenStandardInputStream(bulletin)
                                    : host::OpenByteStream(name, bulletin);
}

}  // namespace wendrop::viewer
