#ifndef LINKTIMEOUT_H
#define LINKTIMEOUT_H

// The wait of a link check, and of a link opened again or at the login.
const int LINK_TIMEOUT_MS = 4000;

#endif
