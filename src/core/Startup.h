#pragma once

namespace kq {

class Services;

// The program's start: splash, login, firmware date, then the main window until it closes.
void Main(Services& services);

}  // namespace kq
