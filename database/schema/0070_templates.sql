-- Configuration templates: a template keeps parameter values for one version of
-- one terminal application. This holds the template itself and the rows of its
-- file-operation array ("FTP commands"), which the file-operation import adds
-- through PCK_TEMPLATE; the template bodies come with the template service.

CREATE TABLE TEMPLATECONFIG (
  TEMPLATECONFIGID     INTEGER NOT NULL PRIMARY KEY,
  TEMPLATECONFIGNAME   VARCHAR(50) NOT NULL,
  TEMPLATECONFIGDESC   VARCHAR(255),
  DATECREATE           TIMESTAMP,
  APPLICATIONVERSIONID INTEGER NOT NULL REFERENCES APPLICATIONVERSION (APPLICATIONVERSIONID)
);

-- One cell of one file operation: a command packet is one ROWNUMBER of the
-- template, and its cells are the parameters of the command collection
-- (PARAMCONFIGID) of the module MODULEID.
CREATE TABLE TEMPLATEFILEOPERATION (
  TEMPLATECONFIGID     INTEGER NOT NULL REFERENCES TEMPLATECONFIG (TEMPLATECONFIGID),
  MODULEID             INTEGER NOT NULL REFERENCES MODULE (MODULEID),
  ROWNUMBER            INTEGER NOT NULL,
  PARAMCONFIGID        INTEGER NOT NULL,
  PARAMVALUE           VARCHAR(1000) NOT NULL,
  PRIMARY KEY (TEMPLATECONFIGID, MODULEID, ROWNUMBER, PARAMCONFIGID)
);
