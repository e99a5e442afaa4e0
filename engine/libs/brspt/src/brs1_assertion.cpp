/*
 * Joins condition, file and line into one message and throws it, never returning.
 */
#include "engine/libs/brspt/src/brs1_assertion.h"

void brs1_fail(const char* condition, const char* file, int line)
{
    std::string m(condition);
    m += ", file ";
    m += file;
    m += ", line ";
    m += std::to_string(line);
    throw brs1_assertion(m);
}
