// Pairing of a device set (measured values, one record per sampled patch) with a reference set
// (the chart's reference colours) by patch name, so that record i of both describes one patch.
#pragma once

struct CollectData;

// Two names agree when their first characters are equal and the integers written behind them
// are equal ("A1" and "A01" agree, "A1" and "B1" do not). Names with no integer behind their
// first character agree only with the same whole name.
bool PatchNamesAgree(const char* a, const char* b);

// Removes the device records without a partner: for each reference position i, device records
// are removed at i until one agrees with reference record i (order kept); records beyond the
// reference count are dropped at the end. Only the device set changes. 0 when afterwards both
// sets have the same count and agreeing names record by record; -32767 otherwise (the device set
// may then be partly aligned: the caller discards both).
short AlignLabels(CollectData** device, CollectData** reference);
