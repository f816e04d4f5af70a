// Identifiers of LxServer's resources, its form's components and its menu
// items; shared by the resource script and the program.
#pragma once

#define IDI_PROGRAM 1       // the program icon (first icon: the one the shell shows)
#define IDB_PICTURE 100     // Image1's picture
#define IDM_TRAY_MENU 200   // popTrayMenu

#define IDC_IMAGE1 101      // Image1
#define IDC_SETTINGS 102    // gbSettings
#define IDC_INTERVAL_LABEL 103  // lbInterval
#define IDC_INTERVAL 104    // cbInterval
#define IDC_OK 1            // butOK (IDOK)
#define IDC_CANCEL 2        // butCancel (IDCANCEL)

#define IDM_SETTINGS 201    // MyMenu1: shows the form
#define IDM_ABOUT 202       // Om1: the about link
#define IDM_EXIT 203        // MyMenu21: closes the form
