// Numbers of the module's resources.
#pragma once

// String table.
#define IDP_VOLTFILE_FORMAT 62001  // the voltage-colour file has the wrong magic number
#define IDS_VOLTPROP_EDIT 62002    // range dialog title, edit mode
#define IDS_VOLTPROP_ADD 62003     // range dialog title, add mode
#define IDP_VOLT_OVERLAP 62004     // a range overlaps another
#define IDP_VOLT_NAME 62005        // invalid voltage name
#define IDP_VOLT_MISSING 62006     // a voltage that no range covers
#define IDP_WIDTH_LOWER 62007      // width-order rule, lower range
#define IDP_WIDTH_HIGHER 62008     // width-order rule, higher range
#define IDP_WIDTH_ADJUSTED 62009   // appended to 62007 or 62008
#define IDP_VOLT_UPPER_LOWER 62010 // upper limit below lower limit

// Dialog templates.
#define IDD_VOLTAGES 280
#define IDD_VOLTCOLOR 281
#define IDD_VOLTPROP 282

// Controls. Labels that no code addresses have IDC_STATIC.
#define IDC_STATIC (-1)
#define IDC_UPPER 1000        // 282: upper limit edit
#define IDC_LOWER 1001        // 282: lower limit edit
#define IDC_VOLTAGE_LIST 1002 // 281: the list of ranges
#define IDC_ADD 1003          // 281: Add
#define IDC_EDIT 1004         // 281: Edit
#define IDC_DELETE 1006       // 281: Delete
#define IDC_SAVE 1026         // 280, 281: Save
#define IDC_DCCOLOR 1027      // 280, 281: DC colour picker
#define IDC_DEFCOLOR 1028     // 280, 281: default colour picker
#define IDC_COLOR 1031        // 282: the range's colour picker
#define IDC_WARNING 1032      // 280, 281: missing-voltage question on or off
#define IDC_WIDTH 1033        // 282: width list
#define IDC_VOLTAGE_VIEW 1034 // 280: list view of ranges
#define IDC_HEADER_LOWER 1041 // 281: column headers, lower limit first
#define IDC_HEADER_UPPER 1042
#define IDC_HEADER_WIDTH 1043
#define IDC_HEADER_COLOR 1044
