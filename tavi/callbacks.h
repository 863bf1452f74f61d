/*
 * Gives the shell's commands one common signature: the shell, the command text, the words after it
 * and their count. A callback of the login group first answers a usage request, then checks its
 * words, then calls its command function and hands back a result. Those that start or end a login
 * also have to keep the host name shown by the shell in step with it, through
 * showReceiverInHostName; a new callback that changes the login and leaves this out would show the
 * wrong receiver.
 */
#ifndef CALLBACKS_H
#define CALLBACKS_H

// The shell commands' callbacks. Each turns the words typed after its command (argv, argc of
// them before any "|") into the arguments of one command function and calls it; a first word
// beginning with "?" prints the command's usage text instead (sleep has none). They answer 0
// or the command function's result, -1 for an argument error, and CLI_QUIT from "exit".

struct cli_def;

// Displays.
int cb_version_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showdevice_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showlaninterface_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showsatelliteinterface_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showtraffic_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showlnb_command(cli_def* cli, char* command, char** argv, int argc);

// Tables and video programs.
int cb_showpids_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showmap_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showpat_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showcam_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showvideo_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showGuide_command(cli_def* cli, char* command, char** argv, int argc);
int cb_showPrograms_command(cli_def* cli, char* command, char** argv, int argc);
int cb_addpidmpe_command(cli_def* cli, char* command, char** argv, int argc);
int cb_delpidmpe_command(cli_def* cli, char* command, char** argv, int argc);
int cb_addpat_command(cli_def* cli, char* command, char** argv, int argc);
int cb_delpat_command(cli_def* cli, char* command, char** argv, int argc);
int cb_addcam_command(cli_def* cli, char* command, char** argv, int argc);
int cb_delcam_command(cli_def* cli, char* command, char** argv, int argc);
int cb_mappid_command(cli_def* cli, char* command, char** argv, int argc);
int cb_unmappid_command(cli_def* cli, char* command, char** argv, int argc);
int cb_addvidwiz_command(cli_def* cli, char* command, char** argv, int argc);
int cb_delvideoprogram_command(cli_def* cli, char* command, char** argv, int argc);
int cb_addVProgram_command(cli_def* cli, char* command, char** argv, int argc);
int cb_delVProgram_command(cli_def* cli, char* command, char** argv, int argc);
int cb_addDProgram_command(cli_def* cli, char* command, char** argv, int argc);
int cb_delDProgram_command(cli_def* cli, char* command, char** argv, int argc);

// Login, receiver and shell commands.
int cb_login_command(cli_def* cli, char* command, char** argv, int argc);
// Clears the receiver from the host name before logout_command runs, so the name is reset whatever
// that function answers.
int cb_logout_command(cli_def* cli, char* command, char** argv, int argc);
// Searches the subnet, then reads a number and logs in to that receiver. The address is copied out
// before the listed receivers are deleted, because the login still needs it afterwards. The result
// speaks of the search and the choice, not of the login: a valid number answers 0 even when the
// login fails, and 0 or a blank line picks nobody and answers 0 too.
int cb_list_command(cli_def* cli, char* command, char** argv, int argc);
// Three outcomes: a completed reset answers 0, a reset that was not sent answers -1 and keeps the
// host name, and anything else answers -1 but still clears the host name, since the receiver may
// already be restarting.
int cb_reboot_command(cli_def* cli, char* command, char** argv, int argc);
int cb_save_command(cli_def* cli, char* command, char** argv, int argc);
int cb_load_command(cli_def* cli, char* command, char** argv, int argc);
// Clears the host name only on result 0; after a refused change the login and its name stay as
// they were.
int cb_setip_command(cli_def* cli, char* command, char** argv, int argc);
// With a word given, the line is taken out of history before the usage check, so a password that
// begins with "?" is kept out as well. Without a word the command function gets a null password.
int cb_setpassword_command(cli_def* cli, char* command, char** argv, int argc);
int cb_exit_command(cli_def* cli, char* command, char** argv, int argc);
// Holds up the shell for the given seconds. Zero or less returns at once, as sleep takes an
// unsigned count and -1 would become over four billion seconds.
int cb_sleep_command(cli_def* cli, char* command, char** argv, int argc);
// Without a file name it prints the usage and answers 0, unlike login, which answers -1 when its
// address is missing.
int cb_updatefirmware_command(cli_def* cli, char* command, char** argv, int argc);

// Settings.
int cb_setFowardAll_command(cli_def* cli, char* command, char** argv, int argc);
int cb_setISI_command(cli_def* cli, char* command, char** argv, int argc);
int cb_gateway_command(cli_def* cli, char* command, char** argv, int argc);
int cb_usa_command(cli_def* cli, char* command, char** argv, int argc);
int cb_usp_command(cli_def* cli, char* command, char** argv, int argc);
int cb_bsp_command(cli_def* cli, char* command, char** argv, int argc);
int cb_igmp_command(cli_def* cli, char* command, char** argv, int argc);
int cb_sym_command(cli_def* cli, char* command, char** argv, int argc);
int cb_rfreq_command(cli_def* cli, char* command, char** argv, int argc);
int cb_receivermode_command(cli_def* cli, char* command, char** argv, int argc);
int cb_lnbpower_command(cli_def* cli, char* command, char** argv, int argc);
int cb_lnbvoltage_command(cli_def* cli, char* command, char** argv, int argc);
int cb_linecompensation_command(cli_def* cli, char* command, char** argv, int argc);
int cb_lnbpolarization_command(cli_def* cli, char* command, char** argv, int argc);
int cb_lnbtone_command(cli_def* cli, char* command, char** argv, int argc);
int cb_lnbtonefrequency_command(cli_def* cli, char* command, char** argv, int argc);
int cb_setCAMWatchdog_command(cli_def* cli, char* command, char** argv, int argc);
int cb_setgoldcode_command(cli_def* cli, char* command, char** argv, int argc);
int cb_ISI_command(cli_def* cli, char* command, char** argv, int argc);
int cb_modcod_command(cli_def* cli, char* command, char** argv, int argc);

#endif
