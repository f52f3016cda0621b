#pragma once
// Installs the framework's own dialogs behind the calls that lower parts of the program make
// through interfaces: help topics in the report viewer and the note window (help_calls.h), and
// the system parameters window of the lists' appearance menu (list_services.h). Called once at
// start; tests call it themselves.
void InstallFrameworkDialogs();
