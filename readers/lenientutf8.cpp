#include "readers/lenientutf8.h"

#include "platform/model/utf8decode.h"

namespace scorch {

std::string decodeLenientUtf8(std::string_view bytes) { return decodeUtf8UntilBroken(bytes); }

}  // namespace scorch
