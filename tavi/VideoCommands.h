#ifndef VIDEOCOMMANDS_H
#define VIDEOCOMMANDS_H

#include <string>

// The commands that forward whole video programs: the video set-up over the PID, destination,
// PAT and CA lists, and the video-program list and program guide of the models that keep them.

int addvidwiz_command(const char* ipAddr, int port, int pgmNum, bool scrambled, int pmtPID, int videoPID,
                      int audioPID, int pcrPID, int telexPID);
int delvideoprogram_command(const char* destIPAddr, int destPort, int pgmNum);
int showvideo_command();
int addVProgram_command(int newPgm, const char* ipAddr, int port);
int delVProgram_command(int pgm, const char* ipAddr, int port);
int showPrograms_command();
int showGuide_command();

// Lookups over the pending lists; -1 when nothing matches.
int getProgramNumber(int pid);
int vprogramIndex(int progNum);
int programGuideIndex(int pgm);
// Port 0 finds the first data-program entry; prints the not-available text on a model
// without video-program destinations.
int vdestinationIndex(const std::string& destIP, int destPort);

#endif
