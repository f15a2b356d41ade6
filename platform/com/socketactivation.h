#pragma once

#include "com_global.h"

#include <QtCore/QString>

#include <vector>

namespace com {

// The listening sockets the service manager handed to this process when it started it on
// an agent's first connection: LISTEN_FDS sockets from descriptor 3 on, meant for the
// process LISTEN_PID. Empty when the process was started by hand. The variables are taken
// away, so that the programs this process starts do not take the sockets as theirs; the
// sockets are closed on exec. Throws CallError when a descriptor handed over is not a
// listening socket.
COM_EXPORT std::vector<int> takeHandedSockets();

// "address:port" of a listening socket, as its clients reach it.
COM_EXPORT QString socketAddress(int socket);

} // namespace com
