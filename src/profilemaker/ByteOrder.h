// Byte-order conversion for the profile writers: ICC profiles are big-endian, the processor is
// little-endian. Plain C functions; FlipShort, FlipLong and FlipFloat are pure, FlipBuffer and
// LittleEndian2BigEndian work in place.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// v with its two bytes exchanged.
short FlipShort(short v);
// The low 32 bits of v with their four bytes reversed; the higher bits of the result are 0
// (long is 64 bits wide here, ICC fields are 32).
long FlipLong(long v);
// The four bytes of v's representation reversed.
float FlipFloat(float v);
// In place: size 2 swaps each of the length / 2 16-bit elements, size 4 reverses each of the
// length / 4 32-bit elements; any other size, or a length below size, changes nothing. A
// remainder of fewer than size bytes stays as it is.
void FlipBuffer(void* buffer, long length, short size);
// In place: reverses the order of length bytes; a length of 0 or below changes nothing.
void LittleEndian2BigEndian(void* bytes, int length);

#ifdef __cplusplus
}
#endif
