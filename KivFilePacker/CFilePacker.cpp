#include "CFilePacker.h"

#include "CConsoleLocale.h"

#include "CXMLStreamWriter.h"
#include "textcodec.h"

#include <QtCore/QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct NamedCode
{
    qint32 value;
    const char *name;
    const char *description;
};

// Packet codes; a code's position is its index in the enumeration.
constexpr std::array<NamedCode, 8> packetCodes{{
    {1, "Создать файл", "Комада создает заданный файл в файловой системе терминала"},
    {2, "Переименовать файл", "Команда переименовывает заданный файл на указанное имя"},
    {3, "Удалить файл", "Команда удаляет заданный названием файл"},
    {4, "Добавить данные в конец файла", "Добавить данные в конец файла"},
    {5, "Записать даные в файл", "Записать данные в файл в позицию заданную файловым указателем"},
    {7, "Открыть файл", "Команда открывает заданный названием файл"},
    {8, "Установить позицию в файле", "Команда устанавливает файловый указатель в заданную позицию"},
    {9, "Закрыть файл", "Команда закрывает открытый ранее файл"},
}};

constexpr std::array<NamedCode, 3> storageCodes{{
    {1, "SRAM", "Данные файла размещаются в статической памяти"},
    {2, "FLASH", "Данные файла размещаются во FLASH памяти"},
    {3, "APPCODE", "Данные файла размещаются в специальном хранилище для загруженного ПО"},
}};

enum PacketCode : qint32 { Create = 1, Rename = 2, Delete = 3, Append = 4, Close = 9 };

struct ParameterDef
{
    qint32 id;
    const char *name;
    const char *type;
    const char *enumType;   // the type in enumeration mode
    qint64 length;          // -1: the packet size of a load, 0 for other commands
    const char *description;
};

enum ParameterIndex { CommandParam, StorageParam, SizeParam, NameParam, DataParam };

constexpr std::array<ParameterDef, 5> parameterDefs{{
    {301, "Идентификатор команды", "UINT32", "FTP_COMMAND", 4, "Идентфикатор команды"},
    {302, "Тип носителя информации", "UINT8", "FTP_STORAGE_TYPE", 1, "Поле содержащее тип носителя данных"},
    {303, "Размер файла", "UINT32", "UINT32", 4, "Поле содержащее общий размер файла"},
    {304, "Название файла", "STRING", "STRING", 5, "Поле содержащее название файла"},
    {305, "Данные", "BINARY", "BINARY", -1, "Поле содержащее данные команды"},
}};

constexpr qint64 readChunkSize = 1 << 20;

QByteArray cp1251(const char *utf8) { return rtl::toCp1251(QString::fromUtf8(utf8)); }

void appendHex(char *to, const unsigned char *from, qint64 count)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (qint64 i = 0; i < count; ++i) {
        to[2 * i] = digits[from[i] >> 4];
        to[2 * i + 1] = digits[from[i] & 0x0F];
    }
}

QByteArray hexText(const QByteArray &bytes)
{
    QByteArray out(bytes.size() * 2, Qt::Uninitialized);
    appendHex(out.data(), reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
    return out;
}

} // namespace

// The fixed texts of the stream, in Windows-1251, converted once.
struct CStreamTexts
{
    struct Code { QByteArray name; QByteArray description; };
    struct Parameter { QByteArray name; QByteArray description; };

    CStreamTexts()
    {
        for (const NamedCode &code : packetCodes)
            packets.push_back({cp1251(code.name), cp1251(code.description)});
        for (const NamedCode &code : storageCodes)
            storages.push_back({cp1251(code.name), cp1251(code.description)});
        for (const ParameterDef &def : parameterDefs)
            parameters.push_back({cp1251(def.name), cp1251(def.description)});
    }

    QByteArray section = cp1251("Команды FTP модуля");
    QByteArray createTitle = cp1251("Создать файл");
    QByteArray loadDescription = cp1251("Данные файла");
    QByteArray renameTitle = cp1251("Переименовать файл");
    QByteArray renameDescription = cp1251("Команда переименования файла");
    QByteArray renameInto = cp1251("в");
    QByteArray deleteTitle = cp1251("Удалить файл");
    QByteArray deleteDescription = cp1251("Команда удаления файла");
    std::vector<Code> packets;
    std::vector<Code> storages;
    std::vector<Parameter> parameters;
};

static const CStreamTexts &streamTexts()
{
    static const CStreamTexts texts;
    return texts;
}

CFilePacker::CFilePacker(bool enumMode, qsizetype spillThreshold)
    : m_enumMode(enumMode)
    , m_stream(std::make_unique<CStreamBuffer>(spillThreshold))
    , m_writer(std::make_unique<CXMLStreamWriter>(*m_stream))
    , m_texts(streamTexts())
{
}

CFilePacker::~CFilePacker() = default;

QString CFilePacker::resultText(qint32 result)
{
    switch (result) {
    case Ok: return consoleText(u"Операция выполнена успешно", u"The operation succeeded");
    case OpenFailed: return consoleText(u"Ошибка открытия файла", u"Cannot open the file");
    case OutputFileFailed: return consoleText(u"Ошибка создания файла вывода", u"Cannot create the output file");
    case NoMemory: return consoleText(u"Не памяти для выполнения операции", u"Not enough memory for the operation");
    case ReadFailed: return consoleText(u"Ошибка чтения данных из файла", u"Cannot read the file's data");
    case UnknownCommand: return consoleText(u"Задана неизвестная комманда", u"Unknown command");
    case Cancelled: return consoleText(u"Пользователь прервал обработку данных", u"The user stopped the processing");
    }
    return QString();
}

CFilePacker::Result CFilePacker::pack(const CFileCommandList &commands, qint32 packetSize)
{
    CXMLStreamWriter &xml = *m_writer;
    xml.writeDeclaration();
    xml.startElement("application");
    xml.addAttribute("name", "Kalvoro");
    if (m_enumMode)
        writeTypedefs();
    xml.startElement("config");
    xml.startElement("module");
    xml.addAttribute("ID", 11);
    xml.addAttribute("name", "FTP");
    xml.startElement("section");
    xml.addAttribute("name", m_texts.section);

    qint32 counter = 0;
    for (const CFileCommand &command : commands) {
        const qint32 reportedId = command.arrayId == -1 ? counter + 1 : command.arrayId;
        if (m_hook && !m_hook(command.kind, command.name, reportedId))
            return Cancelled;
        // A load with an id of its own keeps it; every other command takes the next id.
        const bool ownId = command.kind == CFileCommand::Load && command.arrayId != -1;
        const qint32 arrayId = ownId ? command.arrayId : counter + 1;
        const Result result = packCommand(command, arrayId, packetSize);
        if (result != Ok)
            return result;
        if (!ownId)
            ++counter;
        if (m_hook)
            m_hook(-1, command.name, arrayId);
    }
    for (int level = 0; level < 4; ++level)
        xml.endElement();
    return m_stream->finish() ? Ok : NoMemory;
}

CFilePacker::Result CFilePacker::packCommand(const CFileCommand &command, qint32 arrayId, qint32 packetSize)
{
    Result result = UnknownCommand;
    switch (command.kind) {
    case CFileCommand::Load: result = packLoad(command, arrayId, packetSize); break;
    case CFileCommand::Rename: result = packRename(command, arrayId); break;
    case CFileCommand::Delete: result = packDelete(command, arrayId); break;
    default: break;
    }
    if (result == Ok && m_stream->hasError())
        result = NoMemory;
    return result;
}

qint64 CFilePacker::packetCode(qint32 code) const
{
    if (!m_enumMode)
        return code;
    for (size_t i = 0; i < packetCodes.size(); ++i) {
        if (packetCodes[i].value == code)
            return qint64(i);
    }
    return code;
}

qint64 CFilePacker::storageCode(qint32 storage) const
{
    return quint32(m_enumMode ? storage - 1 : storage);
}

void CFilePacker::writeEnum(int which)
{
    CXMLStreamWriter &xml = *m_writer;
    const bool commands = which == 0;
    xml.startElement("enum");
    xml.addAttribute("name", commands ? "FTP_COMMAND" : "FTP_STORAGE_TYPE");
    xml.textElement("type", commands ? "UINT32" : "UINT8");
    xml.textElement("length", commands ? "4" : "1");
    const auto &texts = commands ? m_texts.packets : m_texts.storages;
    for (size_t i = 0; i < texts.size(); ++i) {
        xml.startElement("item");
        xml.addAttribute("name", texts[i].name);
        xml.addAttribute("index", qint64(i));
        xml.textElement("description", texts[i].description);
        xml.textElement("value", commands ? packetCodes[i].value : storageCodes[i].value);
        xml.endElement();
    }
    xml.endElement();
}

void CFilePacker::writeTypedefs()
{
    m_writer->startElement("typedefs");
    m_writer->startElement("enums");
    writeEnum(0);
    writeEnum(1);
    m_writer->endElement();
    m_writer->endElement();
}

void CFilePacker::writeParameterHead(int parameter)
{
    const ParameterDef &def = parameterDefs[size_t(parameter)];
    m_writer->startElement("parameter");
    m_writer->addAttribute("name", m_texts.parameters[size_t(parameter)].name);
    m_writer->addAttribute("ID", def.id);
    m_writer->textElement("type", m_enumMode ? def.enumType : def.type);
}

void CFilePacker::startArray(const QByteArray &title, qint32 arrayId, const QByteArray &description,
                             qint64 dataLength)
{
    CXMLStreamWriter &xml = *m_writer;
    xml.startElement("array");
    xml.startElement("array_element_struct");
    xml.addAttribute("name", title);
    xml.addAttribute("ID", qint64(quint32(arrayId)));
    xml.textElement("description", description);
    for (int parameter = CommandParam; parameter <= DataParam; ++parameter) {
        const ParameterDef &def = parameterDefs[size_t(parameter)];
        writeParameterHead(parameter);
        xml.textElement("length", def.length < 0 ? dataLength : def.length);
        xml.textElement("description", m_texts.parameters[size_t(parameter)].description);
        xml.endElement();
    }
    xml.endElement();
}

void CFilePacker::startRow(qint32 arrayId, qint32 index, qint32 code, qint32 storage, qint64 size,
                           QByteArrayView fileName)
{
    CXMLStreamWriter &xml = *m_writer;
    xml.startElement("array_element_data");
    xml.addAttribute("ID", arrayId);
    xml.addAttribute("index", index);
    const qint64 values[] = {packetCode(code), storageCode(storage), size};
    for (int parameter = CommandParam; parameter <= SizeParam; ++parameter) {
        writeParameterHead(parameter);
        xml.textElement("value", values[parameter]);
        xml.endElement();
    }
    writeParameterHead(NameParam);
    xml.textElement("value", fileName);
    xml.endElement();
    writeParameterHead(DataParam);
    xml.startElement("value");
}

void CFilePacker::endRow()
{
    m_writer->endElement();     // value
    m_writer->endElement();     // parameter
    m_writer->endElement();     // array_element_data
}

CFilePacker::Result CFilePacker::packLoad(const CFileCommand &command, qint32 arrayId, qint32 packetSize)
{
    const QByteArray path = QFile::encodeName(command.name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return OpenFailed;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return OpenFailed;
    }
    // An empty file has nothing to load; a size past 32 bits cannot be described;
    // a packet size below one byte cannot cut the file.
    const qint64 fileSize = info.st_size;
    if (fileSize == 0 || fileSize > MaxFileSize || packetSize < 1) {
        ::close(fd);
        return NoMemory;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const QByteArray name = rtl::toCp1251(displayFileName(command.name));
    const QByteArray description = m_texts.loadDescription + "  <" + name + '>';
    startArray(m_texts.createTitle + ' ' + name, arrayId, description, packetSize);
    startRow(arrayId, 0, Create, command.storage, fileSize, name);
    endRow();
    const Result result = writePackets(fd, fileSize, arrayId, command.storage, packetSize);
    ::close(fd);
    if (result != Ok)
        return result;
    const qint32 lastRow = qint32((fileSize + packetSize - 1) / packetSize + 1);
    startRow(arrayId, lastRow, Close, command.storage, fileSize, name);
    endRow();
    m_writer->endElement();     // array
    return Ok;
}

// Streams the file into the append packets, a chunk at a time, so neither the
// file nor its hexadecimal text is ever held whole.
CFilePacker::Result CFilePacker::writePackets(int fd, qint64 fileSize, qint32 arrayId, qint32 storage,
                                              qint32 packetSize)
{
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[readChunkSize]);
    if (!chunk)
        return NoMemory;
    qint64 chunkLeft = 0;
    const unsigned char *next = chunk.get();
    qint64 remaining = fileSize;
    for (qint32 row = 1; remaining > 0; ++row) {
        startRow(arrayId, row, Append, storage, fileSize, {});
        qint64 rowLeft = std::min<qint64>(packetSize, remaining);
        remaining -= rowLeft;
        while (rowLeft > 0) {
            if (chunkLeft == 0) {
                chunkLeft = readChunk(fd, chunk.get(), std::min(readChunkSize, rowLeft + remaining));
                if (chunkLeft <= 0)
                    return ReadFailed;
                next = chunk.get();
            }
            const qint64 take = std::min(chunkLeft, rowLeft);
            char *hex = m_writer->appendPlainText(2 * take);
            if (!hex)
                return NoMemory;
            appendHex(hex, next, take);
            next += take;
            chunkLeft -= take;
            rowLeft -= take;
        }
        endRow();
    }
    return Ok;
}

qint64 CFilePacker::readChunk(int fd, unsigned char *to, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, to + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    // The file ended before its size: it shrank or lies about its size.
    return done == size ? done : -1;
}

CFilePacker::Result CFilePacker::packRename(const CFileCommand &command, qint32 arrayId)
{
    const QByteArray oldName = rtl::toCp1251(displayFileName(command.name));
    QByteArray newName = rtl::toCp1251(displayFileName(command.newName));
    newName.append('\0');       // the terminal takes the new name with its terminating zero
    const QByteArray description = m_texts.renameDescription + ' ' + rtl::toCp1251(command.name) + ' '
                                   + m_texts.renameInto + ' ' + rtl::toCp1251(command.newName);
    startArray(m_texts.renameTitle + ' ' + oldName, arrayId, description, 0);
    startRow(arrayId, 0, Rename, command.storage, 0, oldName);
    m_writer->writeText(hexText(newName));
    endRow();
    m_writer->endElement();     // array
    return Ok;
}

CFilePacker::Result CFilePacker::packDelete(const CFileCommand &command, qint32 arrayId)
{
    const QByteArray name = rtl::toCp1251(displayFileName(command.name));
    startArray(m_texts.deleteTitle + ' ' + name, arrayId, m_texts.deleteDescription, 0);
    startRow(arrayId, 0, Delete, command.storage, 0, name);
    endRow();
    m_writer->endElement();     // array
    return Ok;
}
