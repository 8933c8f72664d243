#include "app/document_globals.h"

DocumentState g_DocumentState;
