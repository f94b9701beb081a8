#include "store/banco.h"
