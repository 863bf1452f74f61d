/*
 * Declares functions that take one setting as a number, a bool or text and answer an int, plus two
 * overloads for forwarding.
 */
#ifndef SETTINGCOMMANDS_H
#define SETTINGCOMMANDS_H

int rfreq_command(float rfrequency);
int sym_command(float symbolRate);
int modcod_command(char* modcodValue);
int receivermode_command(const char* recMode);
int lnbpolarization_command(const char* polarization);
int igmp_command(const char* indicator);
int isi_command(bool on);
int lnbtone_command(bool on);
int linecompensation_command(bool on);
int lnbpower_command(bool on);
int lnbtonefreq_command(const char* tf);
int lnbvoltage_command(const char* vrange);
int usa_command(const char* unicastAddr);
int gateway_command(const char* gatewayString);
int usp_command(int unicastPort);
int bsp_command(int broadcastPort);
int setISI_command(int isiValue);
int setCAMWatchdog_command(int interval);
int setGoldCode_command(int goldCode);
int forwardall_command(const char* fwdAllSwitch, const char* fNulls, const char* ipAddress, int port);
/* A text switch paired with a bool fits this overload alone, and the pointer then converts to
   true: even "off" would count as on. */
int forwardall_command(bool fwdAll, bool fwdNulls, const char* ipAddress, int port);

#endif
