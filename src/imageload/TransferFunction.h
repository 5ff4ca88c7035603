#pragma once
// One to three tables of 16-bit values of equal length: the film curve a Capture One TIFF carries
// in its TransferFunction tag, or the job's own tone curve handed to a profiling run.

#include <cstdint>

class TransferFunctionIF
{
public:
    virtual ~TransferFunctionIF() = default;
    virtual void clear() = 0;
    virtual int count() const = 0;
    virtual int size() const = 0;
    // Table i, or null for an index outside 0..count-1.
    virtual const uint16_t* transferFunction(int i) const = 0;
};

class TransferFunction : public TransferFunctionIF
{
public:
    // The given tables must lead: the count is 0 without t0, 1 without t1, 2 without t2, else 3.
    // Each table is copied (size entries); a size of 0 or below gives an empty transfer function.
    explicit TransferFunction(int size = 0, const uint16_t* t0 = nullptr,
                              const uint16_t* t1 = nullptr, const uint16_t* t2 = nullptr);
    TransferFunction(const TransferFunction& other);
    TransferFunction& operator=(TransferFunction other);
    ~TransferFunction() override;
    void swap(TransferFunction& other) noexcept;

    void clear() override;
    int count() const override { return _count; }
    int size() const override { return _size; }
    const uint16_t* transferFunction(int i) const override;

private:
    void copyTables(int count, int size, const uint16_t* const* tables);

    int _count = 0;
    int _size = 0;
    uint16_t** _tables = nullptr;
};
