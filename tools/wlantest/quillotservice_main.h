// Process start of the WLAN test service.
#ifndef QUILLOT_MAIN_H
#define QUILLOT_MAIN_H

// Registers the service and serves binder calls until the process is
// killed; 20 when there is no service manager.
int quillotservice_main(int argc, char **argv);

#endif
