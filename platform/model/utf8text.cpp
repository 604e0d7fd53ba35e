#include "platform/model/utf8text.h"

#include "platform/model/utf8decode.h"

namespace scorch {

std::string decodeUtf8Text(std::string_view bytes) { return decodeUtf8UntilBroken(bytes); }

}  // namespace scorch
