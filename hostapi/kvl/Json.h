#pragma once
// The client's utility library offers jsoncpp's interface under kvl::Json.
#include <json/json.h>

namespace kvl {
namespace Json = ::Json;
}
