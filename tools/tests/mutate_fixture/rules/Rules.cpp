/*
 * Decides by one inclusive threshold: 18 passes, 17 does not.
 */
#include "rules/Rules.h"

bool mayJoinAlone(int age)
{
    return age >= 18;
}
