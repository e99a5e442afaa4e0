#pragma once

namespace ns {

// The program links curl through the forwarders of CurlOnDemand.cpp: curl and its tree of libraries (TLS, SSH,
// LDAP, Kerberos, RTMP) are opened at its first call, not at the program's start.
// Starts opening curl ahead of the launch's first session, after the libraries asked for ahead before it.
void loadCurlAhead();

} // namespace ns
