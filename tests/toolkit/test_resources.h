// Ids of the test dialog templates in toolkit_tests.rc.
#pragma once

#define IDD_TEST_MODAL 300
#define IDD_TEST_PAGE_ONE 301
#define IDD_TEST_PAGE_TWO 302
#define IDD_TEST_EXCHANGE 303

#define IDC_TEST_EDIT 1000

// The exchange dialog, in template order.
#define IDC_RADIO_A 1101     // starts the group
#define IDC_RADIO_B 1102
#define IDC_GROUP_EDIT 1103  // an edit inside the group
#define IDC_RADIO_C 1104
#define IDC_CHECK 1105       // starts the next group
#define IDC_NUMBER 1106
#define IDC_TEXT 1107
#define IDC_CHECK_AFTER 1108
