#pragma once

// Puts the host's administration windows behind the entries of HostWindows().
void InstallHostAdminWindows();
