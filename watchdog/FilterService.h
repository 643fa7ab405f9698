// The file filter service qelFileMon, as the keeper sees and starts it.
#pragma once

// A filter state (wd::FilterState): 0 not read, 1 running, 2 stopped, 3 pending or paused.
int QueryFilterState();

// 1 when the filter runs at the end (started now, or already running), 0 otherwise.
int StartFilterService();
