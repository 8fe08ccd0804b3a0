#pragma once

#include <QString>

namespace kq {

// The name of the user signed in to the system; empty when the system does not say.
QString SignedInUserName();

}  // namespace kq
