#pragma once
// Result codes of almost every operation; callers compare with RESULT_OK.
enum {
    RESULT_FAILED = 1,
    RESULT_OK = 2,
    RESULT_BAD_VERSION = 3,
    RESULT_NOT_OPENED = 4,
    RESULT_BAD_ARGUMENT = 5,
    RESULT_END_OF_FILE = 6,
};
