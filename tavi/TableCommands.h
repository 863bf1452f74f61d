#ifndef TABLECOMMANDS_H
#define TABLECOMMANDS_H

// The commands that edit and show the receiver's PID list, destination list, PAT and CA
// program list. They store pending list entries and let the model's apply send the tables.

#include <string>

extern const std::string rclFalse;
extern const std::string rclTrue;
extern const std::string nullPIDstr;

// Who tests the link and refreshes the status: the command itself, or the command that calls
// it (the video set-ups), so that one user command polls a silent receiver once.
enum class LinkCheck { BY_COMMAND, BY_CALLER };

int addpidmpe_command(const int* newpid, int newpidCount);
int delpidmpe_command(const int* delpids, int delpidCount);
int mappid_command(int pid, const char* ipAddr, int port, bool doApply, LinkCheck link = LinkCheck::BY_COMMAND);
int unmappid_command(int pid, const char* ipAddr, int port, bool doApply, LinkCheck link = LinkCheck::BY_COMMAND);
int addcam_command(int progNum, bool doApply, LinkCheck link = LinkCheck::BY_COMMAND);
int delcam_command(int progNum, bool doApply, LinkCheck link = LinkCheck::BY_COMMAND);
int addpat_command(int progNum, int pid, bool doApply, LinkCheck link = LinkCheck::BY_COMMAND);
int delpat_command(int progNum, bool doApply, LinkCheck link = LinkCheck::BY_COMMAND);
int showpids_command();
int showmap_command();
int showcam_command();
int showpat_command();

// Index lookups over the pending lists; -1 when nothing matches. They scan only what the
// command's own refresh or read-back left, and test no link.
int pidIndex(int pid);
int camIndex(int progNum);
int programIndex(int progNum);
// Port 0 finds the first free entry whatever its address; otherwise address text and port
// must both match.
int destinationIndex(const std::string& destIP, int destPort);
int destinationCount();

#endif
