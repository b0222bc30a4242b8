// The name check lives in core (plain_file_name), where the extraction
// output shares it.
#include "work_folder_names.h"
