#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// What the reader needs from outside: the table, a message box and the
// locale's 8-bit decoding. The program's start builds them and passes them in;
// each has a plain default so the model runs alone.
namespace qm {

class IIfTableSource {
  public:
    virtual ~IIfTableSource() = default;
    // pIfTable null: write the needed byte count into *pdwSize and answer 122.
    // Answers 0 (filled), 50 (no table on this system) or 122 (too small).
    virtual std::uint32_t GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                                     std::uint32_t bOrder) = 0;
    // The wall-clock moment (Unix seconds) that up-time 0 of dwLastChange stands for.
    virtual double BootTime() const;
};

class IMessageBox {
  public:
    virtual ~IMessageBox() = default;
    // Modal, one OK button; returns when the user closed it.
    virtual void MsgBox(const std::u16string& prompt, const std::u16string& title) = 0;
};

class IAnsiDecoder {
  public:
    virtual ~IAnsiDecoder() = default;
    virtual std::u16string Decode(std::span<const std::uint8_t> bytes) const = 0;
};

struct Seams {
    std::shared_ptr<IIfTableSource> source;
    std::shared_ptr<IMessageBox> messageBox;
    std::shared_ptr<IAnsiDecoder> decoder;
};

// The model's own defaults: a source that has no table (answers 50), a
// message box on standard error, Latin-1.
std::shared_ptr<IIfTableSource> MakeMissingSource();
std::shared_ptr<IMessageBox> MakeStderrMessageBox();
std::shared_ptr<IAnsiDecoder> MakeLatin1Decoder();

// The seams given, with the model's defaults for any part left empty.
Seams WithDefaults(Seams seams);

}  // namespace qm
