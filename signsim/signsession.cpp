/*
 * Runs one serial conversation of the simulated sign. receive splits incoming bytes between the
 * binary packet Receiver and the "{...}" text parser; packets and text commands are then answered
 * through m_core and its SignDisk. Two transfers are tracked. m_in is a file the PC sends, written
 * into a QSaveFile until the end packet commits it. m_out is a file or listing going to the PC,
 * advanced one block per acknowledgement. Every reply passes through sendPacket and writeLater,
 * which write at once or through core-clock timers whose ids are kept so the destructor can cancel
 * them. Configured faults change answers along the way.
 */
#include "signsim/signsession.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <limits>

namespace signsim {

using signlink::Packet;
using signlink::Receiver;

namespace {

// Bytes that a noisy line adds before an answer; never "<", so the PC passes over them.
const QByteArray kNoise = QByteArrayLiteral("\xFF\x00#~\x13@");

// These play lists may overwrite a held copy and are run once stored. The exact comparison relies
// on names already upper-cased by acceptName.
bool isPlayList(const QString& name) {
    return name == QLatin1String("RUN.SEQ") || name == QLatin1String("RUN.SCH");
}

} // namespace

SignSession::SignSession(SignCore& core, Writer write, std::function<void()> drop)
    : m_core(core), m_write(std::move(write)), m_drop(std::move(drop)),
      m_lastRx(std::numeric_limits<std::int64_t>::min() / 2) {
    m_handler = [this](Receiver::Event ev, const Packet& p) {
        onPacketEvent(ev, p);
    };
    // The modem front end gets writeLater as its output, so its replies are ordered and timed with
    // packet answers.
    if (m_core.config().modem)
        m_modem = std::make_unique<ModemFront>(m_core.clock(),
                                               [this](const QByteArray& b) { writeLater(b); });
}

SignSession::~SignSession() {
    // Pending callbacks capture this, so they must not fire after destruction.
    for (platform::TimerId id : m_pending)
        m_core.clock().cancel(id);
}

void SignSession::receive(QByteArrayView chunk) {
    if (chunk.isEmpty())
        return;
    const std::int64_t now = m_core.clock().nowMs();
    const std::int64_t gap = now - m_lastRx;
    m_lastRx = now;
    // After a silence longer than staleMs, a half-received packet or text command is thrown away.
    if (gap > staleMs) {
        m_receiver.reset();
        m_parser.reset();
    }
    if (m_deaf) {
        // Once dropLink has made the session deaf, only a chunk arriving at least deafQuietMs
        // after the previous one wakes it. Every chunk moves m_lastRx, so steady traffic keeps it
        // deaf.
        if (gap < deafQuietMs)
            return;
        m_deaf = false;
    }
    QByteArray through;
    if (m_modem) {
        through = m_modem->feed(chunk);
        // through owns the filtered bytes for as long as the chunk view points at them.
        chunk = through;
    }
    // A packet's bytes go to the receiver in one piece; a data block is 2 KiB of them.
    for (qsizetype i = 0; i < chunk.size();) {
        // m_deaf is checked on each step because a packet handled mid-chunk can call dropLink. The
        // rest of the chunk then falls to onByte, which discards it.
        if (!m_deaf && m_receiver.inPacket())
            i += m_receiver.feedPacket(chunk.sliced(i), m_handler);
        else
            onByte(chunk[i++]);
    }
}

void SignSession::onByte(char c) {
    if (m_deaf)
        return;
    if (m_receiver.inPacket()) {
        m_receiver.feed(QByteArrayView(&c, 1), m_handler);
        return;
    }
    // A text command in progress comes first: "<" is ordinary text inside one.
    if (m_parser.busy()) {
        SignTextParser::Command cmd;
        switch (m_parser.feed(c, &cmd)) {
        case SignTextParser::Result::Consumed:
            return;
        case SignTextParser::Result::Completed:
            onTextCommand(cmd);
            return;
        // The byte ended the command without belonging to it, so it is handled again as a fresh
        // byte below.
        case SignTextParser::Result::CompletedRedo:
            onTextCommand(cmd);
            break;
        case SignTextParser::Result::Aborted:
            break;
        }
        onByte(c);
        return;
    }
    if (c == signlink::kPacketStart) {
        m_receiver.feed(QByteArrayView(&c, 1), m_handler);
    } else if (c == '{') {
        m_parser.begin();
    } else if (c == 'F' && !m_core.linkQuit() && m_core.config().fault != Fault::Silent) {
        writeLater(QByteArrayLiteral("@"));
    }
}

void SignSession::onPacketEvent(Receiver::Event ev, const Packet& p) {
    if (ev == Receiver::Event::Overflow) {
        m_core.note(QStringLiteral("dropped an oversized packet"));
        return;
    }
    if (ev == Receiver::Event::BadCheck) {
        // Nothing in a damaged packet can be trusted, its type and sign ID included; during
        // a transfer to this sign it is taken for the block in flight.
        if (m_in && m_core.config().fault != Fault::Silent && !m_core.linkQuit()) {
            m_core.note(QStringLiteral("damaged data block: asking for it again"));
            answer(signlink::TypeDataAnswer, signlink::StatusResend);
        } else {
            m_core.note(QStringLiteral("dropped a packet with a wrong CRC or NLEN"));
        }
        return;
    }
    // Packets too short to hold the header fields, or meant for another sign ID, are dropped
    // without a note.
    if (p.raw.size() < 7 || p.signId() != m_core.config().signId)
        return;
    if (p.len() > maxLen) {
        m_core.note(QStringLiteral("dropped an oversized packet"));
        return;
    }
    onPacket(p);
}

void SignSession::onPacket(const Packet& p) {
    const std::uint8_t type = p.type();
    // The checks run in order: the link has quit, the sign is silent, then the drop fault.
    if (m_core.linkQuit())
        return;
    if (m_core.config().fault == Fault::Silent) {
        m_core.note(QStringLiteral("silent: packet type %1 not answered").arg(type));
        return;
    }
    // Under Drop, data blocks, commands and settings packets cut the link instead of being
    // answered. Headers and answers from the PC are still handled.
    if (m_core.config().fault == Fault::Drop &&
        (type == signlink::TypeFileData || type == signlink::TypeCommand ||
         type == signlink::TypeSetDimming || type == signlink::TypeSetBaudRate)) {
        dropLink();
        return;
    }
    switch (type) {
    case signlink::TypeFileHeader:
        onHeader(p);
        return;
    case signlink::TypeFileData:
        onData(p);
        return;
    case signlink::TypeFileEnd:
        onEnd();
        return;
    case signlink::TypeCommand:
        onCommand(p);
        return;
    case signlink::TypeSetDimming: {
        // A settings packet abandons both transfers without a note. The level is the one-byte
        // status and must be 0, 1 or 2.
        m_in.reset();
        m_out.reset();
        const int level = p.status();
        if (p.len() != 1 || level > 2) {
            answer(signlink::TypeCommandAnswer, signlink::StatusCannotOpen);
            return;
        }
        m_core.setDimming(level);
        m_core.note(QStringLiteral("dimming %1").arg(level));
        answer(signlink::TypeCommandAnswer, signlink::StatusOk);
        return;
    }
    case signlink::TypeSetBaudRate: {
        m_in.reset();
        m_out.reset();
        const std::uint32_t real =
            p.len() == 2 ? qFromLittleEndian<quint16>(p.payload().data()) : 0;
        if (real != 9600 && real != 19200 && real != 28800 && real != 38400 && real != 57600) {
            answer(signlink::TypeCommandAnswer, signlink::StatusCannotOpen);
            return;
        }
        m_core.setBaudRate(real);
        m_core.note(QStringLiteral("baud rate %1").arg(real));
        answer(signlink::TypeCommandAnswer, signlink::StatusOk);
        return;
    }
    case signlink::TypeHeaderAnswer:
        // started lets only the first header answer count. OK sends the first block; any other
        // status drops the outgoing transfer.
        if (m_out && !m_out->started) {
            m_out->started = true;
            if (p.status() == signlink::StatusOk) {
                sendNextBlock();
            } else {
                m_core.note(QStringLiteral("the PC refused %1").arg(m_out->name));
                m_out.reset();
            }
        }
        return;
    case signlink::TypeDataAnswer:
        if (!m_out || m_out->endSent)
            return;
        if (p.status() == signlink::StatusResend) {
            // The last transfer packet recorded by sendPacket is sent again unchanged.
            sendPacket(m_out->lastType, m_out->lastPayload);
        } else if (p.status() == signlink::StatusOk) {
            if (m_out->lastBlock) {
                // After the last block is acknowledged, the end packet goes out with a single zero
                // byte. endSent then makes further data answers ignored.
                m_out->endSent = true;
                sendPacket(signlink::TypeFileEnd, QByteArrayView("\0", 1));
            } else {
                sendNextBlock();
            }
        }
        return;
    case signlink::TypeEndAnswer:
        if (m_out && m_out->endSent)
            m_core.note(QStringLiteral("sent %1").arg(m_out->name));
        // Any end answer clears the outgoing transfer, noted only if the end was really sent.
        m_out.reset();
        return;
    default:
        m_core.note(QStringLiteral("ignored packet type %1").arg(type));
        return;
    }
}

void SignSession::onHeader(const Packet& p) {
    m_out.reset();
    if (m_in)
        abortIncoming(QStringLiteral("a new file began"));
    const QByteArrayView pl = p.payload();
    // The name comes from the first 12 bytes only when the payload has exactly the header size.
    const QString name = pl.size() == signlink::kHeaderPayloadSize
                             ? SignDisk::acceptName(signlink::nameFromField(pl.first(12)))
                             : QString();
    if (name.isEmpty()) {
        m_core.note(QStringLiteral("refused a file header with a bad name"));
        answer(signlink::TypeHeaderAnswer, signlink::StatusCannotOpen);
        return;
    }
    // The announced size is a 32-bit little-endian value at offset 16.
    const qint64 size = qFromLittleEndian<quint32>(pl.data() + 16);
    const Fault fault = m_core.config().fault;
    SignDisk& disk = m_core.disk();
    const QString held = disk.pathOf(name);
    const qint64 replaced = held.isEmpty() ? 0 : QFileInfo(held).size();
    std::uint8_t status = signlink::StatusOk;
    // An existing file is refused before space is checked, except for play lists. Space counts the
    // file being replaced: with 1000 free, a RUN.SEQ replacing a 300-byte copy may be up to 1300
    // bytes.
    if (fault == Fault::Exists || (!held.isEmpty() && !isPlayList(name)))
        status = signlink::StatusFileExists;
    else if (fault == Fault::DiskFull || size > disk.freeBytes() + replaced)
        status = signlink::StatusDiskFull;
    auto file =
        status == signlink::StatusOk && fault != Fault::OpenErr ? disk.openForWrite(name) : nullptr;
    if (status == signlink::StatusOk && !file)
        status = signlink::StatusCannotOpen;
    if (status != signlink::StatusOk) {
        m_core.note(QStringLiteral("refused %1 (%2 bytes), status 0x%3")
                        .arg(name)
                        .arg(size)
                        .arg(status, 2, 16, QLatin1Char('0')));
        answer(signlink::TypeHeaderAnswer, status);
        return;
    }
    m_in = std::make_unique<Incoming>();
    m_in->file = std::move(file);
    m_in->name = name;
    m_in->size = size;
    m_core.note(QStringLiteral("receiving %1 (%2 bytes)").arg(name).arg(size));
    answer(signlink::TypeHeaderAnswer, signlink::StatusOk);
}

void SignSession::onData(const Packet& p) {
    if (!m_in) {
        m_core.note(QStringLiteral("ignored a data block outside a transfer"));
        return;
    }
    if (m_core.config().fault == Fault::Resend) {
        answer(signlink::TypeDataAnswer, signlink::StatusResend);
        return;
    }
    // The first four payload bytes are the block offset. They are skipped, and data is appended in
    // arrival order.
    if (p.len() < 4) {
        answer(signlink::TypeDataAnswer, signlink::StatusResend);
        return;
    }
    const QByteArrayView data = p.payload().sliced(4);
    // A block shorter than a full one marks the last. With 2 KiB blocks, a 5000-byte file comes as
    // 2048, 2048 and 904 bytes, while a file of exactly 4096 needs a third, empty block. Anything
    // after the last block or past the announced size aborts.
    if (m_in->lastBlock || m_in->received + data.size() > m_in->size) {
        abortIncoming(QStringLiteral("more data than announced"));
        answer(signlink::TypeDataAnswer, signlink::StatusDiskFull);
        return;
    }
    if (m_in->file->write(data.data(), data.size()) != data.size()) {
        abortIncoming(QStringLiteral("write error"));
        answer(signlink::TypeDataAnswer, signlink::StatusCannotOpen);
        return;
    }
    m_in->received += data.size();
    if (data.size() < signlink::kBlockSize)
        m_in->lastBlock = true;
    answer(signlink::TypeDataAnswer, signlink::StatusOk);
}

void SignSession::onEnd() {
    // An end packet while sending to the PC cancels that outgoing transfer.
    if (m_out) {
        m_core.note(QStringLiteral("the PC ended the transfer of %1").arg(m_out->name));
        m_out.reset();
        return;
    }
    if (!m_in)
        return;
    // The PC sends the end packet early only when it gives up.
    if (!m_in->lastBlock) {
        // The PC gave up: it waits for nothing, so nothing is answered.
        abortIncoming(QStringLiteral("the PC ended the transfer"));
        return;
    }
    // m_in is moved out so the transfer is cleared whatever happens. On failure the uncommitted
    // QSaveFile is discarded when in goes out of scope.
    std::unique_ptr<Incoming> in = std::move(m_in);
    if (in->received != in->size ||
        !m_core.disk().commitWrite(*in->file, in->name, m_core.signTime())) {
        m_core.note(QStringLiteral("could not store %1").arg(in->name));
        answer(signlink::TypeEndAnswer, signlink::StatusCannotOpen);
        return;
    }
    m_core.note(QStringLiteral("stored %1 (%2 bytes)").arg(in->name).arg(in->size));
    answer(signlink::TypeEndAnswer, signlink::StatusOk);
    // A stored play list is run only after its end answer has been queued.
    if (isPlayList(in->name)) {
        m_core.played(QStringLiteral("Run ") + in->name);
        if (PlayListener* l = m_core.playListener())
            l->runList(in->name);
    }
}

void SignSession::abortIncoming(const QString& why) {
    if (!m_in)
        return;
    m_core.note(QStringLiteral("discarded %1: %2").arg(m_in->name, why));
    m_in.reset(); // an uncommitted QSaveFile removes its temporary file
}

void SignSession::onCommand(const Packet& p) {
    // Any command interrupts both transfers.
    m_out.reset();
    if (m_in)
        abortIncoming(QStringLiteral("a command came in"));
    const QByteArrayView pl = p.payload();
    const int sub = p.status();
    const QByteArrayView args = pl.sliced(1);
    // The name argument of delete, get and insert play.
    const auto nameArg = [&]() -> QString {
        // A name argument must fill the name field exactly; otherwise it counts as refused.
        return args.size() == signlink::kNameFieldSize
                   ? SignDisk::acceptName(signlink::nameFromField(args))
                   : QString();
    };
    const auto ok = [this] {
        answer(signlink::TypeCommandAnswer, signlink::StatusOk);
    };
    const auto refuse = [this](const QString& what) {
        m_core.note(QStringLiteral("refused: ") + what);
        answer(signlink::TypeCommandAnswer, signlink::StatusCannotOpen);
    };
    SignDisk& disk = m_core.disk();
    switch (sub) {
    case signlink::SubReplay:
        m_core.played(QStringLiteral("Replay"));
        if (PlayListener* l = m_core.playListener())
            l->replay();
        ok();
        return;
    case signlink::SubDelete: {
        const QString name = nameArg();
        if (name.isEmpty() || !disk.remove(name)) {
            // The note shows the raw field, since a refused name has no accepted form.
            refuse(QStringLiteral("delete ") + signlink::nameFromField(args));
            return;
        }
        m_core.note(QStringLiteral("deleted ") + name);
        ok();
        return;
    }
    case signlink::SubListing: {
        // The listing is sent like a file named DIR.TMP with the sign's time, so the reply is a
        // file header rather than a command answer.
        auto buf = std::make_unique<QBuffer>();
        buf->setData(disk.listing(m_core.signTime()));
        buf->open(QIODevice::ReadOnly);
        const qint64 size = buf->size();
        startOutgoing(std::move(buf), QStringLiteral("DIR.TMP"), m_core.signTime(), size);
        return;
    }
    case signlink::SubGet: {
        const QString name = nameArg();
        const QString path = name.isEmpty() ? QString() : disk.pathOf(name);
        auto file = std::make_unique<QFile>(path);
        const QFileInfo fi(path);
        // The header carries the size in 32 bits, so larger files are refused. The refusal is a
        // header answer, the type the PC expects for a get.
        if (path.isEmpty() || fi.size() > qint64(UINT32_MAX) || !file->open(QIODevice::ReadOnly)) {
            m_core.note(QStringLiteral("cannot send ") + signlink::nameFromField(args));
            answer(signlink::TypeHeaderAnswer, signlink::StatusCannotOpen);
            return;
        }
        startOutgoing(std::move(file), name, fi.lastModified(), fi.size());
        return;
    }
    case signlink::SubPlayLog: {
        QByteArray text;
        const std::uint8_t status = m_core.playLogAnswer(&text);
        QByteArray payload = QByteArray(1, char(status)) + text;
        // The PC ends the text two bytes before the first ">" after it: a CRC whose low
        // byte is ">" would cut off the last line. A filler after the last line feed (which
        // the PC drops) changes the CRC.
        while (status == signlink::StatusPlayLogText &&
               signlink::buildPacket(signlink::TypeCommandAnswer, m_core.config().signId, payload)
                       .at(payload.size() + 7) == signlink::kPacketEnd)
            payload += ' ';
        sendPacket(signlink::TypeCommandAnswer, payload);
        return;
    }
    case signlink::SubInsertPlay: {
        const QString name = nameArg();
        if (name.isEmpty() || !disk.exists(name)) {
            refuse(QStringLiteral("insert play ") + signlink::nameFromField(args));
            return;
        }
        m_core.played(QStringLiteral("Insert Play ") + name);
        if (PlayListener* l = m_core.playListener())
            l->playOnce(name);
        ok();
        return;
    }
    case signlink::SubSetTime:
    case signlink::SubSetDate: {
        const bool date = sub == signlink::SubSetDate;
        // Time and date arrive in a name-sized field that the core must parse; if either check
        // fails, the command is refused.
        if (args.size() != signlink::kNameFieldSize ||
            !(date ? m_core.setDateText(args) : m_core.setTimeText(args))) {
            refuse((date ? QStringLiteral("date ") : QStringLiteral("time ")) +
                   QString::fromLatin1(args).trimmed());
            return;
        }
        m_core.note((date ? QStringLiteral("date ") : QStringLiteral("time ")) +
                    QString::fromLatin1(args).trimmed());
        ok();
        return;
    }
    case signlink::SubProbe:
        ok();
        return;
    case signlink::SubSetFormats: {
        // A body like "D\0T\0" splits into "D", "T" and an empty last part. A missing final zero
        // or an empty format is refused.
        const QList<QByteArray> parts = args.toByteArray().split('\0');
        // "date", "time", "" after the final 0.
        if (parts.size() != 3 || !parts[2].isEmpty() || parts[0].isEmpty() || parts[1].isEmpty()) {
            refuse(QStringLiteral("date and time format"));
            return;
        }
        m_core.setFormats(QString::fromLatin1(parts[0]), QString::fromLatin1(parts[1]));
        m_core.note(QStringLiteral("formats %1 %2").arg(m_core.dateFormat(), m_core.timeFormat()));
        ok();
        return;
    }
    case signlink::SubRestore: {
        // Restore deletes every held file and clears the play log.
        const int n = disk.removeAll();
        m_core.playLog().clear();
        m_core.note(QStringLiteral("restored to factory defaults, %1 file(s) deleted").arg(n));
        ok();
        return;
    }
    case signlink::SubRestart:
        m_core.played(QStringLiteral("Restart"));
        if (PlayListener* l = m_core.playListener())
            l->restart();
        ok();
        return;
    case signlink::SubQuit:
        m_core.note(QStringLiteral("link program ended"));
        // OK is queued before setLinkQuit. From then on, onPacket and onTextCommand ignore
        // everything.
        ok();
        m_core.setLinkQuit();
        return;
    default:
        refuse(QStringLiteral("sub-command %1").arg(sub));
        return;
    }
}

void SignSession::startOutgoing(std::unique_ptr<QIODevice> src, const QString& name,
                                const QDateTime& modified, qint64 size) {
    // Only the header goes out here. Blocks follow once the PC answers OK. The size is cut to 32
    // bits, which the get command checks beforehand.
    m_out = std::make_unique<Outgoing>();
    m_out->src = std::move(src);
    m_out->name = name;
    m_core.note(QStringLiteral("sending %1 (%2 bytes)").arg(name).arg(size));
    sendPacket(signlink::TypeFileHeader,
               signlink::fileHeaderPayload(name, modified, std::uint32_t(size)));
}

void SignSession::sendNextBlock() {
    const QByteArray data = m_out->src->read(signlink::kBlockSize);
    // The offset is taken before sent grows. A short read marks the last block, so a 4096-byte
    // source goes as 2048, 2048 and an empty block.
    const std::uint32_t offset = m_out->sent;
    m_out->sent += std::uint32_t(data.size());
    if (data.size() < signlink::kBlockSize)
        m_out->lastBlock = true;
    sendPacket(signlink::TypeFileData, signlink::dataBlockPayload(offset, data));
}

void SignSession::onTextCommand(const SignTextParser::Command& cmd) {
    if (m_core.linkQuit())
        return;
    if (cmd.letter == 'P') {
        // ",N=01,M=ZOR" or ",N=01,M=ZOR,S"
        const QList<QByteArray> f = cmd.body.split(',');
        bool idOk = false;
        const int id = f.size() >= 3 && f[1].startsWith("N=") ? f[1].mid(2).toInt(&idOk) : -1;
        // Every P command closes any open message. A new one opens only for this sign's ID.
        m_text = TextMessage();
        if (idOk && f[2] == "M=ZOR" && id == m_core.config().signId) {
            m_text.active = true;
            m_text.content = cmd.raw() + "\r\n";
        }
        return;
    }
    if (!m_text.active)
        return;
    switch (cmd.letter) {
    case 'F': {
        // The first body character is skipped. The F line itself is then stored with the message
        // by the break below.
        const QString requested = QString::fromLatin1(cmd.body.mid(1));
        m_text.file = SignDisk::acceptName(requested);
        if (m_text.file.isEmpty())
            m_core.note(QStringLiteral("refused sign text file name ") + requested);
        break;
    }
    case 'S': {
        const QList<QByteArray> f = cmd.body.split(',');
        // A delete removes matching files at once and is not stored in the message.
        if (f.size() == 3 && f[1] == "DEL") {
            const int n = m_core.disk().removeMatching(QString::fromLatin1(f[2]));
            m_core.note(QStringLiteral("deleted %1 file(s) matching %2")
                            .arg(n)
                            .arg(QString::fromLatin1(f[2])));
        }
        return;
    }
    case 'E':
        m_text.content += "{E}";
        finishTextMessage();
        return;
    default:
        break;
    }
    // Text messages are small; a runaway stream is not stored.
    if (m_text.content.size() > 256 * 1024) {
        m_core.note(QStringLiteral("dropped an oversized sign text message"));
        m_text = TextMessage();
        return;
    }
    m_text.content += cmd.raw() + "\r\n";
}

void SignSession::finishTextMessage() {
    // exchange resets m_text, so a failed store cannot leak into the next message.
    TextMessage msg = std::exchange(m_text, TextMessage());
    if (msg.file.isEmpty()) {
        m_core.played(QStringLiteral("Play sign text"));
        return;
    }
    SignDisk& disk = m_core.disk();
    const QString held = disk.pathOf(msg.file);
    const qint64 replaced = held.isEmpty() ? 0 : QFileInfo(held).size();
    auto file =
        msg.content.size() <= disk.freeBytes() + replaced ? disk.openForWrite(msg.file) : nullptr;
    if (!file || file->write(msg.content) != msg.content.size() ||
        !disk.commitWrite(*file, msg.file, m_core.signTime())) {
        m_core.note(QStringLiteral("could not store sign text ") + msg.file);
        return;
    }
    m_core.note(
        QStringLiteral("stored sign text %1 (%2 bytes)").arg(msg.file).arg(msg.content.size()));
    m_core.played(QStringLiteral("Play ") + msg.file);
    if (PlayListener* l = m_core.playListener())
        l->playOnce(msg.file);
}

void SignSession::answer(std::uint8_t type, std::uint8_t status) {
    sendPacket(type, QByteArrayView(reinterpret_cast<const char*>(&status), 1));
}

void SignSession::sendPacket(std::uint8_t type, QByteArrayView payload) {
    // Transfer packets are recorded before any fault damage, so a resend is rebuilt and damaged
    // afresh.
    if (m_out && (type == signlink::TypeFileHeader || type == signlink::TypeFileData ||
                  type == signlink::TypeFileEnd)) {
        m_out->lastType = type;
        m_out->lastPayload = payload.toByteArray();
    }
    QByteArray pkt = signlink::buildPacket(type, m_core.config().signId, payload);
    const Fault fault = m_core.config().fault;
    if (fault == Fault::Crc)
        pkt[pkt.size() - 3] = char(pkt[pkt.size() - 3] ^ 0x5A);
    else if (fault == Fault::Nlen)
        pkt[2] = char(pkt[2] ^ 0x01);
    const QByteArray frame = signlink::shortPreamble() + pkt;
    if (fault == Fault::Noise) {
        // Noise sends the junk bytes and the first half now, and the rest 20 ms later.
        const qsizetype half = frame.size() / 2;
        writeLater(kNoise + frame.first(half));
        writeLater(frame.sliced(half), 20);
        return;
    }
    writeLater(frame);
}

void SignSession::writeLater(QByteArray bytes, std::int64_t delayMs) {
    // A direct write happens only with no delay and nothing queued, so bytes never overtake
    // earlier delayed writes.
    if (m_answerAtOnce && delayMs == 0 && m_pending.empty()) {
        m_write(bytes);
        return;
    }
    // The id is known only after callAfter returns, yet the callback needs it to leave m_pending,
    // so it is shared through a pointer.
    auto id = std::make_shared<platform::TimerId>(0);
    *id = m_core.clock().callAfter(delayMs, [this, id, bytes = std::move(bytes)] {
        m_pending.erase(*id);
        m_write(bytes);
    });
    m_pending.insert(*id);
}

void SignSession::dropLink() {
    m_core.note(QStringLiteral("dropping the link"));
    // Deafness, parser resets and cleared transfers stop all handling until the quiet gap in
    // receive.
    m_deaf = true;
    m_receiver.reset();
    m_parser.reset();
    abortIncoming(QStringLiteral("link dropped"));
    m_out.reset();
    if (!m_drop)
        return;
    auto id = std::make_shared<platform::TimerId>(0);
    *id = m_core.clock().callAfter(0, [this, id] {
        m_pending.erase(*id);
        m_drop();
    });
    m_pending.insert(*id);
}

} // namespace signsim
