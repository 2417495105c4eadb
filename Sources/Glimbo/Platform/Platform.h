#pragma once
// The thin layer in place of the operating system's services, and the only door to it: the
// program's own logic reaches processes, /proc, /sys, file metadata, extended attributes and
// programs through these headers alone. Each service has its header and, beside it, its Linux
// implementation in the *_linux.cpp of the same name. This map includes the services most code
// asks for:
#include "Platform/Files.h"               // the file gate: write whole, delete, copy, an item's facts
#include "Platform/FileContents.h"        // what files hold: their ends, side by side, stretches, clones
#include "Platform/OutsideFiles.h"        // the one reader of files that come from outside
#include "Platform/Folders.h"             // the home, the XDG and state folders, the data folder, the Trash's
#include "Platform/Trash.h"               // moving to the Trash, putting back, the Trash of volumes
#include "Platform/Programs.h"            // running programs under a time limit, detached, scripts
#include "Platform/Desktop.h"             // open, reveal, notify, open at login, polite quit, portals
#include "Platform/Autostart.h"           // the login items: the session's autostart entries
#include "Platform/Session.h"             // restart, this user's running programs, event sounds
#include "Platform/Machine.h"             // memory, processors, volumes, sensors, battery, processes, power, network
#include "Platform/MachineDescription.h"  // firmware, processor, system, disk, network, firewall
#include "Platform/Applications.h"        // the desktop's applications, packages, program owners
// The others are included where they are used:
//   Access.h           no full-disk-access permission here
//   Admin.h            the administrator prompt, its helper and the maintenance's facts
//   DesktopEntry.h     the one reader of desktop entries and their Exec lines
//   FolderWatch.h      what other programs change in a few folders, told by the system
//   Install.h          where the program is installed for this user
//   Log.h              the logging categories, one per part that meets the system
//   Mounts.h           the mount table
//   PathBytes.h        a path as the file system's bytes and as text, both ways
//   Processes.h        which application a running process belongs to
//   SystemFiles.h      the one reader of the kernel's and the system's small files
//   Units.h            the user's service manager and the system's journal
//   Walker.h           the one folder walker
//   Windows.h          other applications' windows, for the polite quit
