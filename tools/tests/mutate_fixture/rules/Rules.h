#pragma once

// Whether a person of this age may sign up alone.
bool mayJoinAlone(int age);
