// Tag encoders of the general ICC writer (ICC_CamProf_DATA::mWriteProfile) and the MD5 digest of
// the version 4 profile ID. Each encoder writes one tag's data at dest, which must hold the size
// its *Size companion gives (a multiple of 4), and stores that size.
#pragma once

#include <cstdint>
#include <memory>

#include "ProfileDataRecords.h"

class QCryptographicHash;

// 'mluc' with one 'enUS' record: the UTF-8 text as big-endian UTF-16, no terminator.
uint32_t MlucSize(const char* text);
void CreateMluc(char* text, char* dest, unsigned int* size);
// 'curv' of count entries; one entry is a gamma x 1000 written as u8Fixed8Number.
uint32_t TRCSize(unsigned int count);
void CreateTRC(char* dest, unsigned int count, unsigned short* entries, unsigned int* size);
// lutAtoB ('mAB '): B curves, matrix with offsets, M curves, grid, A curves. 0 when written, or
// -50 (nothing written) for a table without its curves or with a grid shorter than its points.
uint32_t CLUT_mABSize(const CLUT_mAB* table);
short CreateCLUT_mAB(CLUT_mAB* table, char* dest, unsigned int* size);
// lut16 ('mft2') or lut8 ('mft1') with the identity matrix; -50 as above.
uint32_t CLUTSize(const CLUT* table);
short CreateCLUT(CLUT* table, char* dest, unsigned int* size);

// MD5 (RFC 1321) in the init/update/final form.
struct MD5Context
{
    std::unique_ptr<QCryptographicHash> hash;
    MD5Context();
    ~MD5Context();
};
void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const unsigned char* data, unsigned long length);
void MD5Final(unsigned char digest[16], MD5Context* context);
