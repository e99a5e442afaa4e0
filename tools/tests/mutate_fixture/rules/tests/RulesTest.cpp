#include "rules/Rules.h"

// Far from the boundary on both sides: the age at which the rule turns is not pinned.
int main()
{
    return mayJoinAlone(30) && !mayJoinAlone(5) ? 0 : 1;
}
