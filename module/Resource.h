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
