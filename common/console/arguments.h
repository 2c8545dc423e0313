// The series-1 command line: the words after the program name.
#pragma once

#include "common/chaine.h"

// How many words follow the program name.
int argumentCount();

// Word i (from 1), cut to its first 254 characters; the empty text when there
// are fewer than i words.
Chaine argumentText(int i);
