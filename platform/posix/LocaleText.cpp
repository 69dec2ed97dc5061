#include "LocaleText.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

#include "PosixPlatform.h"
#include "TextCodec.h"

namespace qm::posix {

namespace {

// Code pages whose multibyte characters may carry bytes below 0x80, so a
// byte below 0x80 is not always an ASCII character there.
bool AsciiUnsafe(std::string_view codeset) {
    static constexpr std::string_view kUnsafe[] = {"GBK",   "GB18030",   "BIG5",  "BIG5-HKSCS",
                                                   "SJIS",  "SHIFT_JIS", "CP932", "CP936",
                                                   "CP949", "CP950",     "UHC",   "JOHAB"};
    return std::find(std::begin(kUnsafe), std::end(kUnsafe), codeset) != std::end(kUnsafe);
}

// One iconv direction for the current locale, reopened when the locale's code
// page changes.
class Converter {
  public:
    Converter(bool toLocale) : m_toLocale(toLocale) {}
    ~Converter() { Close(); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when iconv knows no such conversion.
    bool Ready() {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset == nullptr) codeset = "ANSI_X3.4-1968";
        if (m_cd != reinterpret_cast<iconv_t>(-1) && m_codeset == codeset) return true;
        Close();
        m_codeset = codeset;
        // Decoded to UTF-8, which glibc converts by itself: a UTF-16 target
        // would load a gconv module for the life of the window.
        m_cd = m_toLocale ? iconv_open(codeset, "UTF-8") : iconv_open("UTF-8", codeset);
        m_asciiFast = m_cd != reinterpret_cast<iconv_t>(-1) && !AsciiUnsafe(m_codeset) &&
                      AsciiIdentity(codeset);
        return m_cd != reinterpret_cast<iconv_t>(-1);
    }
    iconv_t Handle() const { return m_cd; }
    bool AsciiFast() const { return m_asciiFast; }

  private:
    static bool AsciiIdentity(const char* codeset) {
        iconv_t cd = iconv_open("UTF-8", codeset);
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        char in[128], out[256];
        for (int i = 0; i < 128; ++i) in[i] = static_cast<char>(i);
        char* ip = in;
        char* op = out;
        std::size_t il = sizeof in, ol = sizeof out;
        const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && il == 0 &&
                        op - out == 128 && std::memcmp(in, out, 128) == 0;
        iconv_close(cd);
        return ok;
    }
    void Close() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
        m_cd = reinterpret_cast<iconv_t>(-1);
    }

    bool m_toLocale;
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
    std::string m_codeset;
    bool m_asciiFast = false;
};

class LocaleDecoder final : public IAnsiDecoder {
  public:
    std::u16string Decode(std::span<const std::uint8_t> bytes) const override {
        std::lock_guard lock(m_mutex);
        std::u16string out;
        if (!m_conv.Ready()) {
            // No conversion from this code page: keep ASCII, mark the rest.
            for (auto b : bytes) out.push_back(b < 0x80 ? char16_t(b) : u'\uFFFD');
            return out;
        }
        if (!m_conv.AsciiFast()) {
            Convert(bytes, out);
            return out;
        }
        // Descriptions are mostly ASCII and NUL padding: widen those straight.
        const std::size_t n = bytes.size();
        out.resize(n);
        std::uint8_t high = 0;
        for (std::size_t k = 0; k < n; ++k) {
            out[k] = bytes[k];
            high |= bytes[k];
        }
        if (!(high & 0x80)) return out;
        std::size_t i = 0, j = 0;
        while (i < n) {
            while (i < n && bytes[i] < 0x80) out[j++] = static_cast<char16_t>(bytes[i++]);
            if (i == n) break;
            std::size_t end = i;
            while (end < n && bytes[end] >= 0x80) ++end;
            out.resize(j);
            Convert(bytes.subspan(i, end - i), out);
            j = out.size();
            out.resize(j + (n - end));
            i = end;
        }
        out.resize(j);
        return out;
    }

  private:
    void Convert(std::span<const std::uint8_t> run, std::u16string& out) const {
        iconv_t cd = m_conv.Handle();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        m_scratch.resize(run.size() * 4 + 8);
        char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(run.data()));
        std::size_t inLeft = run.size();
        while (inLeft > 0) {
            char* op = m_scratch.data();
            std::size_t outLeft = m_scratch.size();
            const std::size_t r = iconv(cd, &in, &inLeft, &op, &outLeft);
            Append(out, static_cast<std::size_t>(op - m_scratch.data()));
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ or an incomplete character at the end: one U+FFFD per bad byte.
            out.push_back(u'\uFFFD');
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // iconv stops only between whole characters, so each part is whole UTF-8.
    void Append(std::u16string& out, std::size_t bytes) const {
        out += ToU16(std::string_view(m_scratch.data(), bytes));
    }

    mutable std::mutex m_mutex;
    mutable Converter m_conv{false};
    mutable std::vector<char> m_scratch;
};

}  // namespace

std::shared_ptr<IAnsiDecoder> MakeAnsiDecoder() {
    return std::make_shared<LocaleDecoder>();
}

namespace detail {

std::string EncodeForLocale(std::string_view utf8, std::size_t maxBytes) {
    static std::mutex mutex;
    static Converter conv{true};
    std::lock_guard lock(mutex);
    std::string out;
    const bool ready = conv.Ready();
    const bool fast = ready && conv.AsciiFast();
    char buf[16];
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // A byte that starts no whole character stands alone: the next one
        // may be a character of its own.
        const std::size_t valid = ValidUtf8Length(utf8.substr(i));
        const std::size_t len = std::max<std::size_t>(valid, 1);
        std::string_view piece;
        if (lead < 0x80 && (fast || !ready)) {
            piece = utf8.substr(i, 1);
        } else if (ready && valid > 0) {
            iconv(conv.Handle(), nullptr, nullptr, nullptr, nullptr);
            char* in = const_cast<char*>(utf8.data() + i);
            std::size_t inLeft = len;
            char* op = buf;
            std::size_t outLeft = sizeof buf;
            const bool ok =
                iconv(conv.Handle(), &in, &inLeft, &op, &outLeft) != static_cast<std::size_t>(-1) &&
                iconv(conv.Handle(), nullptr, nullptr, &op, &outLeft) !=
                    static_cast<std::size_t>(-1);
            piece = ok && op != buf ? std::string_view(buf, static_cast<std::size_t>(op - buf))
                                    : std::string_view("?");
        } else {
            piece = "?";
        }
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i += len;
    }
    return out;
}

}  // namespace detail

}  // namespace qm::posix
