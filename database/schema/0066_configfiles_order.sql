-- A build's file order is a number: the software file's sequence text is stored as
-- given, and ordered as text "10" would come before "2". The view gives the number
-- (NULL for a sequence that is not a whole number).

DROP VIEW V_CONFIGFILES;

CREATE VIEW V_CONFIGFILES AS
  SELECT cf.TERMINALCONFIGID AS CONFIGID, tc.APPBUILDID AS BUILDID, tc.APPLICATIONVERSIONID AS APPVER,
         cf.FILEEXPORT, bv.LOADTYPE, fb.BODYID AS ID_FILE_KIV, bv.FILENAME, fb.BODYSIZE AS FILESIZE,
         CASE WHEN bv.FILESEQ <> '' AND TRIM(bv.FILESEQ, '0123456789') = '' AND LENGTH(bv.FILESEQ) < 10
              THEN CAST(bv.FILESEQ AS INTEGER) END AS FILESEQ,
         fb.CRC32 AS FILECRC32
    FROM CONFIGFILE cf
    JOIN TERMINALCONFIG tc ON tc.TERMINALCONFIGID = cf.TERMINALCONFIGID
    JOIN BUILDFILE_VER bv ON bv.FILEID = cf.FILEID AND bv.APPBUILDID = tc.APPBUILDID
                         AND bv.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID
    JOIN FILEBODY fb ON fb.BODYID = bv.BODYID;
