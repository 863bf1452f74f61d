/*
 * Declares the commands that show or export receiver status, answering 0 or -1.
 */
#ifndef STATUSCOMMANDS_H
#define STATUSCOMMANDS_H

int showdevice_command();
int showlaninterface_command();
int showsatelliteinterface_command();
int showlnb_command();
int showtraffic_command();
int xmlStatus_command();
int csvExport_command(bool extended, char* filename);

#endif
